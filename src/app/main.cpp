/*
 * Hands control to run, whose result becomes the exit status.
 */
#include "app/run.h"

int main() { return terrace::run(); }
