// A test program is made of the object libraries of its folders (cmake/Quillbox.cmake); this
// unit only gives the program a source of its own.
