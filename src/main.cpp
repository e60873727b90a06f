/*
 * Hands control to terrace::run and returns its result as the exit status.
 */
#include "run.h"

int main() { return terrace::run(); }
