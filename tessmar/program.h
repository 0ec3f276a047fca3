// The editor as a program on the shared subsystems: its tables for the
// frame and the item list.
#pragma once

#include "frame/frame.h"
#include "itemlist/itemlist.h"

extern const FrameProgram kEditorFrame;
extern const ItemListBehaviour kEditorList;
