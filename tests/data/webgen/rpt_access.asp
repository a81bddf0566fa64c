<% @LANGUAGE="VBScript" ENABLESESSIONSTATE=False %>
<% Option Explicit %>

<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">

<!-- #include Virtual="/wxlib/WX_Utilities_V2A.asp" -->
<!-- #include Virtual="/wxlib/WX_Report_V2A.asp" -->

<!-- #include Virtual="/wxlib/WX_Custom_C1F.asp" -->
<%
' Report Login 1 Access page published from file /surveys/Survey.zq5 .
' Published functions and their order are required for proper script operation.  DO NOT change them without consulting documentation.
' Otherwise edit this HTML 3.2/ASP 2.0/VBScript 5.0 as desired to add your functionality.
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

<% Else

   ' Create and initialize global objects, and read .cfg
   Dim nPage
   If WX_StartupRpt("20240506070810", 1) Then

      ' Fetch log-in and report numbers from the posted form or query, if any
      nPage = WX_ProcessQueryPostToPage( )
   Else
      nPage = PAGE_ERROR
   End If

   ' Send a report, the login/select or the error page
   Select Case nPage %>

      <% Case PAGE_SELECTRPT %>
         <!-- #include File="reports-rpt-login-1.asp" -->
      <% Case 2 %>
         <!-- #include File="reports-rpt-2.asp" -->
      <% Case 5 %>
         <!-- #include File="reports-rpt-5.asp" -->
      <% Case 9 %>
         <!-- #include File="reports-rpt-9.asp" -->
      <% Case PAGE_ERROR %>
         <!-- #include File="survey-error.asp" -->
   <% End Select

   WX_WriteLogAndCleanup

End If
WX_Release
%>
