/*
 * Hands the whole program over to quorble::run; main then returns zero.
 */
#include "program/run.h"

int main() { quorble::run(); }
