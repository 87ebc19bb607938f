#pragma once
// The GUI program's start and exit: the data layer's start-up, the main window, the message loop,
// and the exit sequence that writes the settings back.
namespace ordexa {

int runApplication(int argc, char** argv);

} // namespace ordexa
