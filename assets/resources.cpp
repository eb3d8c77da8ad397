// The library that carries the compiled-in pictures; CMake attaches them.
