// Program-wide interned strings, path joining and the tests and small
// rewrites of text every folder makes.
#pragma once

// The one stored copy of the text; equal texts give equal pointers.
const char* InternString(const char* text);

// first + second with backslashes made '/' and runs of '/' folded to one.
// A new block the caller frees, or null when an argument is null.
char* PathJoin(const char* first, const char* second);

// 1 when text ends with tail (every text ends with "").
int EndsWith(const char* text, const char* tail);

// name with its ending suffix replaced, or null when it doesn't end so.
// A new block the caller frees.
char* NameSwapSuffix(const char* name, const char* suffix, const char* replacement);

// The "%d" of scanf, bounded: white space, a sign and digits, the rest
// ignored. 1 and *out set when they make a number within int; else 0 and
// *out as it was.
int IntegerFromText(const char* text, int* out);
