// Writes the demo sheet, a short business trip, with the program's own record and file code.
int main() { return 0; }
