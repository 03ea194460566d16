#pragma once
// The result file name as the window resolves it at every start: the first
// "?" becomes the smallest positive number for which no file exists
// ("ir?.wav" gives ir3.wav when ir1.wav and ir2.wav exist); a name without
// one is used as typed, and an existing file of that name is overwritten.
#include <string>

std::string ResolveResultFileName(const std::string& Text);
