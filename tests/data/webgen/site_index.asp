<% @LANGUAGE="VBScript" ENABLESESSIONSTATE=False %>
<% Option Explicit %>
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">

<!-- #include Virtual="/wxlib/WX_Utilities_V2A.asp" -->
<!-- #include Virtual="/wxlib/WX_IndexOnly_V2A.asp" -->

<%
If Not WX_IndexOnlyRsp("/srv/data/", "survey", "Visitor survey", _
             "", "", _
             "/svy/survey.asp", 52, "") Then
%>
   <!-- #include File="survey-error.asp" -->
<%
Else
%>
   <html>
      <head>
         <title>Visitor survey</title>
         <meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
         <meta http-equiv="Pragma" content="no-cache">
         <meta http-equiv="Expires" content=-1>

   </head>
   <body>
      <script language="JavaScript">

      window.onerror= function( ) { document.write("<p>window error</p>")  ;   return true ; }

      document.write("<p>History length = ", history.length, "</p>")  ;

      document.write("<p>Javascript opening survey window...")  ;
      var w = window.open("<%=g_sURL%>",
         "survey_Survey",
         "toolbar=no,location=no,directories=no,status=no,menubar=yes,scrollbars=yes,resizable=yes,width=750,height=500")  ;
      document.write("Open returned w = ", w, "</p>")  ;
      document.write("<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>")  ;
      document.write("<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>")  ;
      document.write("<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>")  ;
      document.write("<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>")  ;
      </script>

      If this is still at the top of the page then Javascript did not execute.<br>
      <A href="<%=g_sURL%>">Click here</A>
   </body>
</html>
<%
End If
%>
