#pragma once
// Text from a file made safe for a terminal: a file's INFO fields or first
// bytes could otherwise carry escape sequences (a changed window title, a
// cleared screen) straight to it; and safe for an HTML page, where a file
// name or a note could otherwise become markup.
#include <string>

// Text with control characters (C0, DEL and the C1 range U+0080 ... U+009F)
// written as \n, \t, \r or \xNN / \u00NN, bytes that are no UTF-8 as \xNN,
// and the backslash doubled, so the escaped form reads back unambiguously.
// Printable ASCII and valid UTF-8 letters stay as they are.
std::string EscapedText(const std::string& Text);

// Text as HTML (or XML) character data, inside an element or a quoted attribute:
// & < > " ' as references, control characters other than tab and line
// feed, bytes that are no UTF-8 and noncharacters as U+FFFD, so that no
// text can close an element, open one or end an attribute.
std::string HtmlText(const std::string& Text);
