// Entry point of Pinyin Pets.
int main() { return 0; }
