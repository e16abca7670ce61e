// The program's spine: the desktop shell with the main window, the commands and the start-up steps.
#pragma once

namespace tolvo {

// Runs the application and ends the process: with 0 at once when another instance took the launch, with
// 1 and a message on standard error when a running instance could not be asked (this launch must not run
// beside it), otherwise with the code the event loop ends with. No clean-up of the program's own runs on
// exit.
[[noreturn]] void run(int argc, const char* const* argv);

}  // namespace tolvo
