<% @LANGUAGE="VBScript" ENABLESESSIONSTATE=False %>
<% Option Explicit %>

<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">

<!-- #include Virtual="/wxlib/WX_Utilities_V2A.asp" -->
<!-- #include Virtual="/wxlib/WX_Survey_V2A.asp" -->
<!-- #include Virtual="/wxlib/custom/WX_Mine.asp" -->
<%
' Main Respondent ASP page published from file /surveys/Survey.zq5 .

' For correct script operation and easy Zentriq data import, do not change INPUT NAMEs or VALUEs, or copy questions in external editors.
' WX_ functions and hidden fields are required for proper script operation.  DO NOT change them without consulting documentation.
' Otherwise edit this HTML 3.2/ASP 2.0/VBScript 5.0 as desired to add your functionality.
' You can also customize by replacing the WX_Custom library module.
%>

<!-- Designed with Wexform 3.1 for ServerApp Revision V2A -->
<!-- This page may be used only under the license agreements of Morvell Software. -->
<!-- Zentriq and Wexform are trademarks of Morvell Software. -->
<!-- Published_UTC=20240506070810 -->

<%
If WX_Throttle("/srv/data/", "survey", _
             "", "", "Visitor survey", "") Then
%>
   <!-- #include File="survey-error.asp" -->
<%
Else
   ' Send the next page if ok, or resend if there were problems to resolve
   Select Case WX_NextSurveyPage("20240506070810") %>
      <% Case 1 %>
            <!-- #include File="survey-1.asp" -->
      <% Case 2 %>
            <!-- #include File="survey-2.asp" -->
      <% Case 3 %>
            <!-- #include File="survey-3.asp" -->
      <% Case PAGE_PAUSE %>
            <!-- #include File="survey-pause.asp" -->
      <% Case PAGE_INDEX %>
            <!-- #include File="survey-index.asp" -->
      <% Case PAGE_RETURNING %>
            <!-- #include File="survey-resume.asp" -->
      <% Case PAGE_ERROR %>
            <!-- #include File="survey-error.asp" -->
   <% End Select 

   WX_WriteLogAndCleanup
End If
WX_Release
%>
