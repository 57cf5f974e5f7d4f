// Process entry of the program: hands the arguments to the start-up road.
#include "framework/app/Startup.h"

int main(int argc, char** argv) { ApplicationMain(argc, argv); }
