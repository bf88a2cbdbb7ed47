// The names a texture variant leads to: the model variant it picks and the
// normal and specular maps found beside it.
#pragma once

// base up to its last '.', the texture file's text from its first '-' up
// to the next '-', then suffix; null without both dashes or without an
// extension on base. A new block the caller frees.
char* VariantModelName(const char* base, const char* texture, const char* suffix);
// The first of name's and then second's "_norm" (or "_spec") maps in
// ".seq", ".png", ".ppm" that loads, else 0.
unsigned NormalMapLoad(const char* name, const char* second);
unsigned SpecularMapLoad(const char* name, const char* second);
