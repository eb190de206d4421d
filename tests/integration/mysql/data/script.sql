SELECT `id`, "a;b" FROM t; -- x
# note
/* c **/ a / b --x
