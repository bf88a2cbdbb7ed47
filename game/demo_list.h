// The demos the Playback Race screen offers: every data name beginning
// "demos/" and ending ".zqdemo", in data-name order.
#pragma once

#include "settings/widget.h"

constexpr int DemoRowCount = 20;  // rows of one page of the screen

struct DemoListState {
    char** names;     // data names without "@"
    char** displays;  // after the last '/', up to the last '.'
    int count;
    int page;
    MenuButton rows[DemoRowCount];  // labels of the page shown, null past the end
};
extern DemoListState DemoList;

// From DataNameList().
int DemoListBuild();
// From a null-ended list of data names; frees any previous list.
int DemoListBuildFrom(const char* const* dataNames);
// A demo's display name; the caller frees it.
char* DemoDisplayName(const char* dataName);
