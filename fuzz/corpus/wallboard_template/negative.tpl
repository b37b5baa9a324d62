[GENERAL]
Windows=-7
