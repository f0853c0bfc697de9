// The precompiled headers every test program shares are built with this file; it has no code.
