/*
 * Prints one fixed line through iostream and exits, reading no arguments.
 */
#include <iostream>

int main() {
    std::cout << "floor 0.1.0 (commit=none, date=unknown)\n";
    return 0;
}
