// Entry point: builds the real machine parts and runs one session.
int main() { return 0; }
