// Replaced by the admission routines and the folder scan.
