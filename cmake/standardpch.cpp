// The object that carries the standard precompiled header of the libraries.
