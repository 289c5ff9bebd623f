// What a command needs to know of the terminal that its standard output may
// be: whether it is one, whether the characters of the user's locale are
// UTF-8, and how wide it is. Asked of the system each time; nothing is set.
#pragma once

namespace tk {

// True when standard output is a terminal.
bool standardOutputIsTerminal();

// True when the locale of the environment (LC_ALL, else LC_CTYPE, else
// LANG, as the C library reads them) has UTF-8 characters. A locale that
// the system does not have is judged by its name ("...UTF-8", "...utf8").
bool localeIsUtf8();

// The width of the terminal on standard output in columns; 0 when standard
// output is no terminal or the terminal does not say.
int standardOutputColumns();

}  // namespace tk
