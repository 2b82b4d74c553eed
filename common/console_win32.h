// What the Windows console files share: the console's modes and output code
// page, changed for raw keys (keys_win32.cpp) and for the VT100's sequences
// (console_win32.cpp), and given back as they were found on every way out.
#pragma once

namespace zt {

// Standard input's console in raw keys (true: no line editing, no echo,
// Ctrl-C read as a key, the extended keys as VT100 sequences) or back as it
// was found (false). False when standard input is not a console or it
// refuses.
bool console_input_raw(bool raw);

// The console's input and output modes and output code page as the program
// found them (the cleanup's terminal restore; safe from any thread).
void give_console_back();

}  // namespace zt
