// The data names of the generated sound tables, which the engine model
// files name.
#pragma once

constexpr const char* ContentFourStrokeTable = "@engine_four_stroke.table";
constexpr const char* ContentTwoStrokeTable = "@engine_two_stroke.table";
