# The contract generator and the CMake function that runs it.
