#pragma once

// The board program from its command line to its end: the start-up order, the message loop and the
// exit code. main() is only this; a test program runs it with the dialog seam answered.
int runBoardProgram(int argc, char** argv);
