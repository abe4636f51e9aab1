// A library that does nothing: it stands for one planted beside a program.
extern "C" __declspec(dllexport) int PlantedTestValue() { return 42; }
