/* The library of the bundles that the demo and the tests make: a real x86-64 shared object that
   asks nothing of a system but its C library, so that the manager's load check takes it as a DAW
   would. */
int quorvel_biblioteca_minima (void)
{
    return 0;
}
