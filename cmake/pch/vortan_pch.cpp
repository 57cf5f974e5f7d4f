// The source of the target that builds the shared precompiled header (cmake/Vortan.cmake); it holds no code.
