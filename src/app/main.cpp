/*
 * Hands the command line to runBoardProgram and exits with its result.
 */
#include "BoardProgram.h"

int main(int argc, char** argv)
{
    return runBoardProgram(argc, argv);
}
