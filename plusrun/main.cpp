#include <cstdio>

int main() {
    std::fputs("plusrun: not built yet\n", stderr);
    return 1;
}
