#include "ui/main_startup.h"

int main(int argc, char** argv) { return vireo::RunVireo(argc, argv); }
