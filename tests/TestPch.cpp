// The source of the target that owns the test programs' precompiled header; it has no code.
