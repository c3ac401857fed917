/* A library whose thread-local block is reached through __tls_get_addr, as
   those of the libraries that SDL and the OpenGL driver load at run time.
   48 bytes: the C library allocates each thread's block with malloc. */
static __thread char block[48] __attribute__((tls_model("global-dynamic")));

void* threadLocalBlock(void) { return block; }
