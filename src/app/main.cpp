// Tolvo Dunmo's entry point.
#include "src/lib/desktop.hpp"

int main(int argc, char** argv) { tolvo::run(argc, argv); }
