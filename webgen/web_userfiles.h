// The files of the user's that a publish copies into what it publishes:
// the pictures the pages show, and the PIN file, pipe-in file and report
// login files the server reads. A project names them by path, and a project
// file can come from anyone: each is checked before it is copied, and the
// publish log tells which files were copied from outside the project's
// folder and which were refused.
#pragma once

#include <string>

// Refuses (false, why set to a sentence naming the file) a file that is not
// a regular file, or that the program keeps for itself: the key of the
// passwords it stores, and its settings file and whatever lies beside it
// (the key among them unless its place was moved).
bool Web_UserFileOk(const std::string& path, std::string* why);
// The same, and refuses a file that the picture readers do not read as a
// picture of a kind a web page shows (GIF, JPEG or a Windows bitmap).
bool Web_PictureFileOk(const std::string& path, std::string* why);

// The notes of one publish: cleared at its start, taken for its log at its
// end. A copied file is noted when it lies outside the folder of the
// project file; a refused one always, with its reason.
void Web_ClearFileNotes();
void Web_NoteCopiedFile(const std::string& path);
void Web_NoteRefusedFile(const std::string& why);
// The notes as lines of the publish log ("" when there are none); the
// notes are cleared.
std::string Web_TakeFileNotes();
