#include "lister/lister.h"

int main(int argc, char** argv) { return ListerMain(argc, argv); }
