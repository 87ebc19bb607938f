#include "ui/Application.h"

int main(int argc, char** argv) { return ordexa::runApplication(argc, argv); }
