// The shared library of all modules has no code of its own: its link takes every module whole.
