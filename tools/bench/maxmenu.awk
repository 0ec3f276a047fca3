# Writes the JSON of the largest menu the shell can reach, for the benchmark:
# every folder full (30 items), three levels deep (1 + 30 + 900 = 931
# folders, 27,930 items), texts of ordinary length. With -v icons=1 every
# item has an icon of its own; with -v small=1 the top folder holds two
# folders only (a quick run).
#   awk -v icons=1 -f maxmenu.awk > MAX.json
function key(i) { return substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", i, 1) }
function icon(seed,    r, c, row, s) {
    s = "\"icon\": {\"colour\": \"#" sprintf("%02x%02x%02x", seed % 256, (seed * 7) % 256, (seed * 13) % 256) "\", \"rows\": ["
    for (r = 0; r < 16; r++) {
        row = ""
        for (c = 0; c < 32; c++) row = row (((r * 31 + c * 17 + seed) % 5) < 2 ? "#" : ".")
        s = s (r ? ", " : "") "\"" row "\""
    }
    return s "]}"
}
function item_head(kind, name, i, seed) {
    printf "{\"kind\": \"%s\", \"name\": \"%s\", \"key\": \"%s\", ", kind, name, key(i)
    printf "\"description\": \" - %s, an item of the largest menu there is\", ", name
    printf "\"help\": \"%s\\r\\n\\r\\nHelp for this item: two lines of text.\"", name
    if (icons) printf ", %s", icon(seed)
}
function program(path, i) {
    item_head("program", "Program " path, i, i * 31 + length(path))
    printf ", \"program\": \"C:\\\\BIN\\\\PROG%02d.EXE\", \"parameters\": \"/Q %%f\", \"directory\": \"C:\\\\WORK\"}", i
}
function folder(path, depth, i,    j) {
    item_head("folder", "Folder " path, i, i * 17 + depth)
    printf ", \"folder\": {\"title\": \"Folder %s\", \"items\": [", path
    for (j = 1; j <= 30; j++) {
        if (j > 1) printf ", "
        if (depth < 2) folder(path "." j, depth + 1, j)
        else program(path "." j, j)
    }
    printf "]}}"
}
BEGIN {
    printf "{\"settings\": {\"caption\": \"Largest Menu\", \"dateTime\": false, \"showIcons\": true},\n"
    printf " \"menu\": {\"title\": \"Top\", \"items\": [\n"
    for (i = 1; i <= (small ? 2 : 30); i++) {
        if (i > 1) printf ",\n"
        folder(i, 1, i)
    }
    printf "]}}\n"
}
