#include <cstdio>

int main() {
    std::fputs("odbcrun: not built yet\n", stderr);
    return 1;
}
