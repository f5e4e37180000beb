#pragma once

// Included by the file that defines main. Where the platform starts the app
// itself (SDL's Android activity loads the app's shared library and calls
// SDL_main), this renames main to SDL_main; on a desktop it changes nothing.
#include <SDL_main.h>
