function f(a, b = 2) {
  var re = /x\/y/g; // c
  return g("s", re);
}
