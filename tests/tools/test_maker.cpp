// A stand-in maker for the tool's tests: an executable that carries the image regions and
// nothing else.
int main() {
  return 0;
}
