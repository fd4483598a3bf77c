/*
 * Hands the process arguments to TambrixMain and exits with its status.
 */
#include "driver/command_line.h"

int main(int argc, char** argv) { return TambrixMain(argc, argv); }
