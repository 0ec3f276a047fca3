# Installing below the prefix given at install time: `cmake --install DIR
# --prefix ~/.local` and a staged DESTDIR both put every file, link and the
# installed menu's names where the programs will find them. Paths are the
# GNUInstallDirs ones relative to the prefix.

# bin/NAME, a symbolic link to FILE (relative to the prefix), made relative
# so that the tree can move.
function(qel_install_command name file)
  file(RELATIVE_PATH link /qel-prefix/${CMAKE_INSTALL_BINDIR} /qel-prefix/${file})
  install(CODE "
    set(qel_bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${qel_bindir}\")
    message(STATUS \"Installing: \${qel_bindir}/${name} -> ${link}\")
    file(CREATE_LINK \"${link}\" \"\${qel_bindir}/${name}\" SYMBOLIC)
  ")
endfunction()

# FILE a second name (a hard link, else a copy) of ORIGINAL, both relative
# to the prefix and installed before.
function(qel_install_hardlink original file)
  install(CODE "
    set(qel_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    message(STATUS \"Installing: \${qel_root}/${file}\")
    file(CREATE_LINK \"\${qel_root}/${original}\" \"\${qel_root}/${file}\" COPY_ON_ERROR)
  ")
endfunction()

# The desktop's icon NAME, the program's icon resource ICON rendered at
# build time (icon-png) in the sizes of the hicolor theme.
function(qel_install_icon name icon)
  set(pngs)
  foreach(size 16 32 48 64)
    set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    add_custom_command(OUTPUT ${dir}/${name}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND $<TARGET_FILE:icon-png> ${icon} ${size} ${dir}/${name}.png
      DEPENDS icon-png
      VERBATIM)
    list(APPEND pngs ${dir}/${name}.png)
    install(FILES ${dir}/${name}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(icon-${name} ALL DEPENDS ${pngs})
endfunction()
