// Program-wide interned strings, path joining and the tests on text every
// folder makes.
#pragma once

// The one stored copy of the text; equal texts give equal pointers.
const char* InternString(const char* text);

// first + second with backslashes made '/' and runs of '/' folded to one.
// A new block the caller frees, or null when an argument is null.
char* PathJoin(const char* first, const char* second);

// 1 when text ends with tail (every text ends with "").
int EndsWith(const char* text, const char* tail);
