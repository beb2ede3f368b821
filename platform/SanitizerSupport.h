#pragma once
// For the sanitizer build: what system libraries keep until the process ends (the session bus,
// font caches, the GL driver) is left out of the leak check, and the GL drivers stay loaded until
// then so the check can name them. Does nothing in other builds.
void KeepGLDriversLoaded();
