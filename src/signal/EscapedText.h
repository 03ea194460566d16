#pragma once
// Text from a file made safe for a terminal: a file's INFO fields or first
// bytes could otherwise carry escape sequences (a changed window title, a
// cleared screen) straight to it.
#include <string>

// Text with control characters (C0, DEL and the C1 range U+0080 ... U+009F)
// written as \n, \t, \r or \xNN / \u00NN, bytes that are no UTF-8 as \xNN,
// and the backslash doubled, so the escaped form reads back unambiguously.
// Printable ASCII and valid UTF-8 letters stay as they are.
std::string EscapedText(const std::string& Text);
