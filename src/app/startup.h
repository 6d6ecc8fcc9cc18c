#pragma once

// The program's entry: application object, working directory, data directory and log.
class Startup {
public:
    static int run(int argc, char *argv[]);
};
