#include "lib/run.h"

int main() { quorble::run(); }
